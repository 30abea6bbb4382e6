#include "nc/machine.h"
#include "test_util.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace nc;
using namespace nctest;

namespace {

struct Recorder : Observer {
    std::vector<std::string> events;
    std::vector<Positions> positions;
    std::vector<int> lines, mcodes;
    int parts = -1;
    std::vector<Alarm> alarms;
    std::vector<std::pair<int, bool>> refs;
    std::vector<RunState> states;
    double lastRpm = -1;   // of the spindle turning (M30 stops it)
    void onLine(const std::string& p, int l) override { lines.push_back(l); events.push_back(p + ":" + std::to_string(l)); }
    void onPositions(const Positions& p) override { positions.push_back(p); }
    void onMCode(int m) override { mcodes.push_back(m); }
    void onPartCount(int c) override { parts = c; }
    void onAlarm(const Alarm& a, bool raised) override { if (raised) alarms.push_back(a); }
    void onReference(int axis, bool at) override { refs.push_back({axis, at}); }
    void onRunState(RunState s) override { states.push_back(s); }
    int spindleState = -1, coolant = -1;
    void onSpindle(double rpm, int state) override {
        if (state) lastRpm = rpm;
        spindleState = state;
    }
    void onCoolant(bool on) override { coolant = on; }
    std::vector<std::pair<double, double>> feeds;   // programmed, actual
    std::vector<double> feedRpm;                    // the spindle's speed told before each feed
    std::vector<std::string> modals;
    void onFeed(double programmed, double actual) override {
        feeds.push_back({programmed, actual});
        feedRpm.push_back(lastRpm);
        if (actual > 0) shown.push_back({shownG, shownF, lines.empty() ? -1 : lines.back(), programmed});
    }
    void onModal(const std::string& g, double feed) override {
        modals.push_back(g + " F" + std::to_string(int(feed)));
        shownG = g.substr(0, 3);
        shownF = feed;
    }
    // What the screens show as each move starts: the motion code and feed told last, the line,
    // the move's own programmed feed.
    struct Shown { std::string g; double feed; int line; double programmed; };
    std::string shownG;
    double shownF = -1;
    std::vector<Shown> shown;
};

struct Fixture : ::testing::Test {
    FakeProviders prov;
    MachineConfig cfg = latheConfig();
    Recorder rec;
    std::unique_ptr<Machine> m;
    void SetUp() override { make(); }
    void make() {
        m = std::make_unique<Machine>(cfg, prov, &rec);
        m->setMachinePosition({100, 0, 50});
    }
    // Runs in steps of dt until the run state leaves Running; returns the simulated time.
    double runFor(double dt, double limit = 10000) {
        double t = 0;
        while (m->state() == RunState::Running && t < limit) {
            m->advance(dt);
            t += dt;
        }
        return t;
    }
    void load(const std::string& text) {
        Alarm a = m->analyse("O0001", text);
        ASSERT_FALSE(bool(a)) << a.describe();
    }
};

} // namespace

// A feed move takes length / (feed x override); rapids take the slowest axis at its rate.
TEST_F(Fixture, FeedTimesOverrideGivesDuration) {
    struct Case { const char* prog; double ov, rapidOv, expect; } cases[] = {
        {"G98 G01 W-100 F600\nM30", 1.0, 1.0, 10.0},
        {"G98 G01 W-100 F600\nM30", 0.5, 1.0, 20.0},
        {"G98 G01 W-100 F600\nM30", 1.5, 1.0, 10.0 / 1.5},
        {"G99 S500 M03\nG01 W-100 F0.2\nM30", 1.0, 1.0, 60.0},          // 100 mm / (0.2 x 500) min
        {"G00 W-80\nM30", 1.0, 1.0, 0.6},                                // 8000 mm/min on Z
        {"G00 W-80\nM30", 1.0, 0.25, 2.4},
        {"G00 U-100 W-10\nM30", 1.0, 1.0, 0.5},                          // X: 50 mm radius at 6000
        {"G04 X2.5\nM30", 1.0, 1.0, 2.5},
        {"T0202\nM30", 1.0, 1.0, 2.0},                                   // tool change time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prog);
        make();
        m->switches().feedOverride = c.ov;
        m->switches().rapidOverride = c.rapidOv;
        load(c.prog);
        ASSERT_TRUE(m->cycleStart());
        runFor(0.001);
        EXPECT_EQ(RunState::Idle, m->state());
        EXPECT_NEAR(c.expect, m->cycleTime(), 0.002);
    }
}

TEST_F(Fixture, AccelerationLengthensShortMoves) {
    cfg.acceleration = 1000;  // mm/s^2
    make();
    load("G98 G01 W-100 F3000\nM30");  // 50 mm/s: 0.05 s ramps of 1.25 mm each
    ASSERT_TRUE(m->cycleStart());
    runFor(0.0005);
    EXPECT_NEAR(2.05, m->cycleTime(), 0.002);
    make();
    load("G98 G01 W-1 F3000\nM30");    // triangle: 2 sqrt(L/a)
    ASSERT_TRUE(m->cycleStart());
    runFor(0.0005);
    EXPECT_NEAR(2 * std::sqrt(0.001), m->cycleTime(), 0.002);
}

// CSS: rpm = S*1000/(pi*D), clamped by G50 S; the per-revolution feed follows it.
TEST_F(Fixture, ConstantSurfaceSpeedClampedByLimit) {
    load("G50 S1000\nG96 S100 M03\nG00 X40 Z0\nG99 G01 W-10 F0.1\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.001);
    // at X40: 100000/(pi*40) = 795.8 rpm -> 79.58 mm/min -> 10 mm in 7.54 s (+ rapid)
    double rapid = m->report().rapid;
    EXPECT_NEAR(10 / (0.1 * 100000 / (3.14159265358979 * 40) / 60), m->cycleTime() - rapid, 0.02);
    make();
    load("G50 S1000\nG96 S100 M03\nG00 X20 Z0\nG99 G01 W-10 F0.1\nM30");  // 1591 rpm clamped to 1000
    ASSERT_TRUE(m->cycleStart());
    runFor(0.001);
    EXPECT_NEAR(6.0, m->cycleTime() - m->report().rapid, 0.02);
    EXPECT_NEAR(1000, rec.lastRpm, 0.5);
}

// Under G96 the path speed is min(a/r, b): the spindle follows the radius r until its clamp.
// The time is the integral of 1/speed, the same whether the run is timed (any tick) or instant.
TEST_F(Fixture, ConstantSurfaceSpeedTimeIsIntegratedAlike) {
    load("G50 S2000\nG96 S100 M03\nG00 X40 Z0\nG99 G01 X0 F0.1\nM30");   // facing to the centre
    ASSERT_TRUE(m->runInstant());
    const double kPi = 3.14159265358979323846;
    double a = 0.1 * 100 * 1000 / (2 * kPi) / 60, b = 0.1 * 2000 / 60.0, rc = a / b, r = 20;
    EXPECT_NEAR(rc / b + (r * r - rc * rc) / (2 * a), m->report().cutting, 1e-9);

    // an arc below the clamp: pace r/a, so the time is the integral of x ds / a over the arc
    make();
    load("G96 S100 M03\nG00 X40 Z0\nG99 G03 X60 Z-10 R10 F0.2\nM30");
    ASSERT_TRUE(m->runInstant());
    Command arc = m->interpretation().commands[3];
    ASSERT_EQ(Cmd::ArcCCW, arc.kind);
    double k = 0.2 * 100 * 1000 / (2 * kPi) / 60, R = 10;
    double a0 = std::atan2(arc.start.x - arc.center.x, arc.start.z - arc.center.z);
    double a1 = std::atan2(arc.end.x - arc.center.x, arc.end.z - arc.center.z);
    double exact = R / k * std::fabs(arc.center.x * (a1 - a0) - R * (std::cos(a1) - std::cos(a0)));
    EXPECT_NEAR(exact, m->report().cutting, exact * 1e-7);

    const char* prog =
        "G50 S1500\nG96 S120 M03\nG00 X50 Z2\nG99 G01 X0 F0.15\nG00 X30 Z1\nG01 X36 Z-10 F0.2\n"
        "G02 X46 Z-15 R5 F0.1\nG03 X50 Z-17 R2\nG01 X50 Z-20\nG32 X52 Z-30 F1.5\nG00 X80 Z5\nM30";
    make();
    load(prog);
    ASSERT_TRUE(m->runInstant());
    double instant = m->report().total, cutting = m->report().cutting;
    for (double dt : {1 / 60.0, 0.0037, 0.25}) {
        SCOPED_TRACE(dt);
        make();
        load(prog);
        ASSERT_TRUE(m->cycleStart());
        runFor(dt);
        EXPECT_EQ(RunState::Idle, m->state());
        EXPECT_NEAR(instant, m->report().total, 1e-6);
        EXPECT_NEAR(cutting, m->report().cutting, 1e-6);
    }
}

TEST_F(Fixture, SingleBlockStopsAfterEachBlock) {
    m->switches().singleBlock = true;
    load("G98 G01 W-1 F600\nW-1\nG04 X0.5\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_EQ(RunState::Stopped, m->state());
    EXPECT_NEAR(49, m->positions().absolute.z, 1e-9);
    EXPECT_EQ(std::vector<int>{0}, rec.lines);
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_EQ(RunState::Stopped, m->state());
    EXPECT_NEAR(48, m->positions().absolute.z, 1e-9);
    m->switches().singleBlock = false;
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_EQ(RunState::Idle, m->state());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), rec.lines);
    EXPECT_EQ(1, rec.parts);
}

TEST_F(Fixture, FeedHoldResumeAndReset) {
    load("G98 G01 W-10 F600\nM30");
    ASSERT_TRUE(m->cycleStart());
    m->advance(0.5);   // 5 mm
    m->feedHold();
    EXPECT_EQ(RunState::Hold, m->state());
    m->advance(5);
    EXPECT_NEAR(45, m->positions().absolute.z, 1e-6);
    EXPECT_NEAR(5, -m->positions().toGo.z, 1e-6);
    ASSERT_TRUE(m->cycleStart());
    m->advance(0.25);
    EXPECT_NEAR(42.5, m->positions().absolute.z, 1e-6);
    m->reset();
    EXPECT_EQ(RunState::Idle, m->state());
    m->advance(5);
    EXPECT_NEAR(42.5, m->positions().absolute.z, 1e-6);   // nothing moves after reset
    EXPECT_EQ(-1, rec.parts);
    // rewound: a new start runs the program from its first block
    load("G98 G01 W-10 F600\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_NEAR(32.5, m->positions().absolute.z, 1e-6);
    EXPECT_EQ(1, rec.parts);
}

// The feed is told as the move starts, as zero when it is held and again when it goes on; the
// modal codes with each block and at reset.
TEST_F(Fixture, HoldAndResumeTellTheFeedAndResetTheModalCodes) {
    load("G98 G01 W-10 F600\nM30");
    ASSERT_TRUE(m->cycleStart());
    m->advance(0.5);
    ASSERT_FALSE(rec.feeds.empty());
    EXPECT_EQ(std::make_pair(600.0, 600.0), rec.feeds.back());
    m->feedHold();
    EXPECT_EQ(std::make_pair(600.0, 0.0), rec.feeds.back());
    rec.feeds.clear();
    ASSERT_TRUE(m->cycleStart());
    ASSERT_EQ(1u, rec.feeds.size()) << "the resumed move told no feed";
    EXPECT_EQ(std::make_pair(600.0, 600.0), rec.feeds.back());
    ASSERT_FALSE(rec.modals.empty());
    EXPECT_EQ("G01 G18 G21 G40 G54 G97 G98 F600", rec.modals.back());
    m->reset();
    EXPECT_EQ("G00 G18 G21 G40 G54 G97 G99 F0", rec.modals.back());
}

// Whatever switch turns mid-move, the actual feed told is the rate the path then moves at, in
// mm/min: under G99 the feed per revolution times the spindle's speed, both overrides in it.
TEST_F(Fixture, ASwitchTurnedMidMoveTellsTheRateThePathMovesAt) {
    load("G97 M03 S1000\nG99 G01 W-100 F0.1\nM30");
    ASSERT_TRUE(m->cycleStart());
    m->advance(1.0);
    ASSERT_EQ(RunState::Running, m->state());
    const struct { double feed, spindle; bool dry; double mmPerMin; } cases[] = {
        {0.0, 1.0, false, 0},   {1.5, 1.0, false, 150}, {1.5, 0.5, false, 75},
        {1.0, 1.2, false, 120}, {0.5, 1.0, true, 500},  {1.0, 1.0, false, 100}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.feed << " " << k.spindle << " " << k.dry);
        m->switches().feedOverride = k.feed;
        m->switches().spindleOverride = k.spindle;
        m->switches().dryRun = k.dry;
        EXPECT_NEAR(k.mmPerMin, m->feedNow(), 1e-9);
        rec.feeds.clear();
        const double z = m->positions().absolute.z;
        m->advance(0.6);
        ASSERT_FALSE(rec.feeds.empty()) << "the turned switch told no feed";
        EXPECT_NEAR(0.1, rec.feeds.back().first, 1e-12) << "the programmed feed stays";
        EXPECT_NEAR(k.mmPerMin, rec.feeds.back().second, 1e-9);
        EXPECT_NEAR(k.mmPerMin * 0.01, z - m->positions().absolute.z, 1e-9) << "the path's own rate";
    }
    m->feedHold();
    EXPECT_EQ(0.0, m->feedNow());
}

// Under G96 a feed per revolution follows the spindle as it follows the diameter.
TEST_F(Fixture, AFeedPerRevolutionFollowsTheSpindleUnderConstantSurfaceSpeed) {
    load("G00 X80 Z0\nG96 S100 M03\nG99 G01 X10 F0.2\nM30");
    ASSERT_TRUE(m->cycleStart());
    rec.feeds.clear();
    rec.feedRpm.clear();
    runFor(0.01);
    size_t told = 0;
    for (size_t i = 0; i < rec.feeds.size(); ++i) {
        if (std::fabs(rec.feeds[i].first - 0.2) > 1e-12 || rec.feeds[i].second <= 0) continue;
        ++told;
        EXPECT_NEAR(0.2 * rec.feedRpm[i], rec.feeds[i].second, 1e-6 * rec.feeds[i].second) << i;
    }
    EXPECT_GT(told, 100u) << "the rate was not told as the spindle sped up";
}

namespace {

// A facing pass at constant surface speed from X80 to the centre, F0.05 mm/rev, S150 m/min,
// G50 S2000: the path speed at radius r is min(a / r, b).
const char* const kFacing =
    "G50 S2000\nG96 S150\nG99 M03 T0101\nG00 X80 Z2\nG00 Z0\nG01 X0 F0.05\nG00 Z5\nG00 X100 Z100\nM30";

struct CssRate {
    double a, b;   // mm^2/s, mm/s
    CssRate(double feedOv, double spindleOv) {
        const double kPi = 3.14159265358979323846;
        a = 0.05 * 150 * 1000 / (2 * kPi) * spindleOv * feedOv / 60;
        b = 0.05 * 2000 * feedOv / 60;   // the spindle's top speed holds whatever its override
    }
    // Seconds from radius r0 down to r.
    double time(double r0, double r) const {
        auto integral = [&](double x) {
            double xc = a / b;
            return x <= xc ? x / b : xc / b + (x * x - xc * xc) / (2 * a);
        };
        return integral(r0) - integral(r);
    }
};

} // namespace

// The point shown at each moment of a constant-surface-speed pass is the one the path has
// reached by then, at any tick; an override turned, a hold and a resume go on from where the
// tool is: the rest of the pass takes its own time at the new rate.
TEST_F(Fixture, ConstantSurfaceSpeedPassIsWhereItsTimePutsIt) {
    const double total = CssRate(1, 1).time(40, 0);
    enum Pause { None, Hold, DryRun };
    struct Case { const char* what; double at, feedOv, spindleOv; Pause pause; } cases[] = {
        {"no change", 1e9, 1, 1, None},
        {"feed 80 % at 10 s", 10, 0.8, 1, None},
        {"feed 120 % at 5.5 s", 5.5, 1.2, 1, None},
        {"feed 50 % at 1 s", 1, 0.5, 1, None},
        {"feed 150 % at 30 s", 30, 1.5, 1, None},
        {"feed 80 % near the end", 40, 0.8, 1, None},
        {"spindle 110 % at 8 s", 8, 1, 1.1, None},
        {"spindle 50 % at 20 s", 20, 1, 0.5, None},
        {"both at 3 s", 3, 1.2, 0.8, None},
        {"hold at 12 s", 12, 1, 1, Hold},
        {"dry run for 0.2 s at 5 s", 5, 1, 1, DryRun},
        {"dry run at 36 s, then feed 70 %", 36, 0.7, 1, DryRun},
    };
    for (double dt : {0.001, 0.02, 0.1}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.what << ", steps of " << dt << " s");
            make();
            m->setMachinePosition({200, 0, 300});
            load(kFacing);
            ASSERT_TRUE(m->cycleStart());
            CssRate rate(1, 1);
            double changedAt = 0, fromR = 40, lastX = 1e9, steps = 0;
            bool changed = false;
            while (m->state() == RunState::Running && ++steps < 1e6) {
                const double cutBefore = m->report().cutting;
                m->advance(dt);
                const double cut = m->report().cutting, x = m->positions().absolute.x;
                if (cut <= 0) continue;
                if (cut >= total * 2 || m->positions().absolute.z > 1e-9) break;   // the pass is over
                ASSERT_LE(x, lastX + 1e-12) << "X went back at " << cut << " s";
                if (lastX < 1e9) {
                    ASSERT_LE((lastX - x) / 2, rate.b * (cut - cutBefore) * (1 + 1e-9) + 1e-12)
                        << "X stepped faster than the spindle's top speed allows at " << cut << " s";
                }
                lastX = x;
                ASSERT_NEAR(changedAt + rate.time(fromR, x / 2), cut, 1e-6) << "at X" << x;
                if (!changed && cut >= k.at) {
                    changed = true;
                    if (k.pause == Hold) {
                        m->feedHold();
                        for (int i = 0; i < 50; ++i) m->advance(dt);
                        ASSERT_EQ(x, m->positions().absolute.x) << "moved while held";
                        ASSERT_EQ(cut, m->report().cutting);
                        ASSERT_TRUE(m->cycleStart());
                    } else if (k.pause == DryRun) {   // at the jog feed, then on at G96 from there
                        m->switches().dryRun = true;
                        for (int i = 0; i < int(std::lround(0.2 / dt)); ++i) {
                            const double x0 = m->positions().absolute.x;
                            m->advance(dt);
                            ASSERT_NEAR(cfg.jogFeed / 60 * dt, (x0 - m->positions().absolute.x) / 2, 1e-9);
                        }
                        m->switches().dryRun = false;
                    }
                    m->switches().feedOverride = k.feedOv;
                    m->switches().spindleOverride = k.spindleOv;
                    rate = CssRate(k.feedOv, k.spindleOv);
                    changedAt = m->report().cutting;
                    fromR = m->positions().absolute.x / 2;
                    lastX = m->positions().absolute.x;
                }
            }
            runFor(dt);
            EXPECT_EQ(RunState::Idle, m->state());
            const double expect = changed ? changedAt + rate.time(fromR, 0) : total;
            EXPECT_NEAR(expect, m->report().cutting, 1e-6);
            if (changed && k.spindleOv == 1 && k.pause == None) {   // the rest: its time at 100 % / override
                EXPECT_NEAR(changedAt + (total - changedAt) / k.feedOv, m->report().cutting, 1e-6);
            }
        }
    }
    // the report's own time for the pass
    make();
    m->setMachinePosition({200, 0, 300});
    load(kFacing);
    ASSERT_TRUE(m->runInstant());
    EXPECT_NEAR(total, m->report().cutting, 1e-6);
}

// Every G96 move, straight, tapered, arc or of a G71/G72/G73/G70 cycle, advances at the path's
// own rate at each tick: never faster than the spindle's top speed allows, never standing.
TEST_F(Fixture, ConstantSurfaceSpeedMovesAdvanceAtTheirRate) {
    const double kPi = 3.14159265358979323846;
    const char* contour = "N10 G00 X20\nG01 Z-10\nX30 Z-20\nG02 X40 Z-25 R5\nG01 Z-35\nN20 X52\n";
    const std::string progs[] = {
        "G50 S2500\nG96 S120 M03\nG00 X50 Z0\nG99 G01 X2 F0.1\nG01 X30 Z-20\nG03 X46 Z-28 R8\nG02 X20 Z-40 R15\nM30",
        std::string("G50 S2500\nG96 S120 M03\nG00 X52 Z2\nG71 U1.5 R0.5\nG71 P10 Q20 U0.4 W0.1 F0.1\n") + contour +
            "G70 P10 Q20\nG00 X80 Z50\nM30",
        std::string("G50 S2500\nG96 S120 M03\nG00 X52 Z2\nG73 U3 W0 R3\nG73 P10 Q20 U0.4 W0 F0.1\n") + contour +
            "G00 X80 Z50\nM30",
        "G50 S2500\nG96 S120 M03\nG00 X52 Z2\nG72 W2 R0.5\nG72 P10 Q20 U0.4 W0.1 F0.1\n"
        "N10 G00 Z-12\nG01 X40\nX20 Z-4\nN20 Z2\nG00 X80 Z50\nM30",
    };
    const double a = 0.1 * 120 * 1000 / (2 * kPi) / 60, b = 0.1 * 2500 / 60;
    const double rMax = 40;   // no G96 cut here lies farther out
    for (const std::string& prog : progs) {
        for (double dt : {0.001, 0.02, 0.1}) {
            SCOPED_TRACE(testing::Message() << prog << "\nsteps of " << dt << " s");
            make();
            load(prog);
            ASSERT_TRUE(m->runInstant());
            const double instant = m->report().cutting;
            make();
            load(prog);
            ASSERT_TRUE(m->cycleStart());
            int whole = 0;
            while (m->state() == RunState::Running) {
                const TimeReport before = m->report();
                m->advance(dt);
                const TimeReport& after = m->report();
                const double t = after.cutting - before.cutting, d = after.cuttingDistance - before.cuttingDistance;
                ASSERT_LE(d, b * t * (1 + 1e-9) + 1e-12) << "at " << after.total << " s";
                if (std::fabs(t - dt) < 1e-12) {   // a tick wholly inside cutting moves
                    ++whole;
                    ASSERT_GE(d, a / rMax * t * (1 - 1e-9)) << "stood at " << after.total << " s";
                }
            }
            EXPECT_EQ(RunState::Idle, m->state());
            EXPECT_NEAR(instant, m->report().cutting, 1e-6);
            EXPECT_GT(whole, 10);
        }
    }
}

// A G50 limit is the spindle's highest speed: the spindle override does not take it beyond.
TEST_F(Fixture, SpindleLimitHoldsWithTheOverride) {
    for (double ov : {1.1, 1.2, 0.9}) {
        SCOPED_TRACE(ov);
        make();
        m->switches().spindleOverride = ov;
        load(kFacing);
        ASSERT_TRUE(m->cycleStart());
        double maxRpm = 0;
        while (m->state() == RunState::Running && m->positions().absolute.x > 1) {
            m->advance(0.02);
            if (m->positions().absolute.z < 1e-9 && m->report().cutting > 0) maxRpm = std::max(maxRpm, rec.lastRpm);
        }
        ASSERT_EQ(RunState::Running, m->state());
        EXPECT_NEAR(2000, rec.lastRpm, 0.5) << "near the centre";
        EXPECT_LE(maxRpm, 2000 + 1e-9);
        // the feed told follows the capped speed
        ASSERT_FALSE(rec.feeds.empty());
        EXPECT_NEAR(0.05 * rec.lastRpm, rec.feeds.back().second, 1e-6);
        // turned mid-pass, the override still leaves the cap in force and it is told again
        rec.lastRpm = -1;
        m->switches().spindleOverride = ov == 1.2 ? 1.1 : 1.2;
        m->advance(0.02);
        EXPECT_NEAR(2000, rec.lastRpm, 1e-9);
    }
}

// The modal block shows the move that runs: a cycle's rapids as G00, its cuts as G01/G02/G03
// (G32 for threads) at the feed they cut with, the finishing pass at the contour's own F.
TEST_F(Fixture, CycleMovesShowTheirOwnMotionCodeAndFeed) {
    struct Case { const char* what; const char* prog; int line; const char* g; double feed; } cases[] = {
        {"G71 roughs at its F", "G99 T0101 S1000 M03\nG00 X52 Z2\nG71 U1.5 R0.5\nG71 P10 Q20 U0.4 W0.1 F0.25\n"
         "N10 G00 X20\nG01 Z-15 F0.1\nX40 Z-25\nG02 X50 Z-30 R5\nN20 G01 X52\nG70 P10 Q20\nG00 X100 Z100\nM30", 3,
         "G01", 0.25},
        {"G70 finishes at the contour's F", nullptr, 9, "G01", 0.1},
        {"G70 cuts the arc as G02", nullptr, 9, "G02", 0.1},
        {"G73 follows the contour at its F", "G99 T0101 S1000 M03\nG00 X52 Z2\nG73 U3 W0 R2\nG73 P10 Q20 U0.4 W0.1 F0.2\n"
         "N10 G00 X20\nG01 Z-15 F0.1\nN20 X52\nG00 X100 Z100\nM30", 3, "G01", 0.2},
        {"G76 threads as G32 at its lead", "G99 T0101 S500 M03\nG00 X32 Z5\nG76 P010060 Q100 R0.05\n"
         "G76 X27.4 Z-20 P1300 Q400 F2\nG00 X100 Z100\nM30", 3, "G32", 2},
    };
    std::string prog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prog) {
            prog = c.prog;
            make();
            load(prog);
            ASSERT_TRUE(m->cycleStart());
            runFor(0.05);
            ASSERT_EQ(RunState::Idle, m->state()) << m->alarm().describe();
        }
        bool seen = false;
        for (const Recorder::Shown& s : rec.shown) {
            // Every move: a rapid shows G00, a cut its own code at the feed it runs.
            EXPECT_EQ(s.programmed == 0, s.g == "G00") << s.g << " line " << s.line;
            if (s.programmed > 0) {
                EXPECT_DOUBLE_EQ(s.programmed, s.feed) << s.g << " line " << s.line;
            }
            seen = seen || (s.line == c.line && s.g == c.g && std::fabs(s.feed - c.feed) < 1e-9);
        }
        EXPECT_TRUE(seen) << c.g << " F" << c.feed << " never shown on line " << c.line + 1;
    }
    // After the cycle the block's own modal state is in force again.
    EXPECT_EQ("G00 G18 G21 G40 G54 G97 G99 F0", rec.modals.back());
}

// M02 and M30 stop the spindle and the coolant and say so (the lamp goes out with M09, then the
// end code shows); the next program needs M03 again. A program that runs off its end in MDI
// leaves them on.
TEST_F(Fixture, ProgramEndStopsSpindleAndCoolant) {
    struct Case { const char* prog; bool mdi; int spindle; bool coolant; std::vector<int> lastM; } cases[] = {
        {"G99 S600 M03\nM08\nG01 W-1 F0.2\nM30", false, 0, false, {8, 9, 30}},
        {"G99 S600 M04\nG01 W-1 F0.2\nM02", false, 0, false, {4, 2}},
        {"G99 S600 M03\nM08\nG01 W-1 F0.2", true, 1, true, {3, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prog);
        make();
        ASSERT_FALSE(bool(m->analyse("O0001", c.prog, c.mdi)));
        ASSERT_TRUE(m->cycleStart());
        runFor(0.05);
        ASSERT_EQ(RunState::Idle, m->state()) << m->alarm().describe();
        ASSERT_GE(rec.mcodes.size(), c.lastM.size());
        EXPECT_EQ(c.lastM, std::vector<int>(rec.mcodes.end() - long(c.lastM.size()), rec.mcodes.end()));
        EXPECT_EQ(c.spindle, rec.spindleState);
        EXPECT_EQ(c.spindle, m->modal().spindleDir);
        EXPECT_EQ(c.coolant, m->modal().coolant);
        EXPECT_EQ(c.coolant, rec.coolant == 1);
        if (c.spindle == 0) {
            // The spindle stands: a feed per revolution has nothing to go by.
            EXPECT_EQ(ALM_NO_SPINDLE_SPEED, m->analyse("O0002", "G99 G01 W-1 F0.2\nM30").code);
        }
    }
}

TEST_F(Fixture, StopsOptionalStopAndDryRun) {
    load("G98 G01 W-1 F60\nM00\nW-1\nM01\nW-1\nM30");
    m->switches().dryRun = true;          // jog feed 1000 mm/min instead of 60
    ASSERT_TRUE(m->cycleStart());
    runFor(0.001);
    EXPECT_EQ(RunState::Stopped, m->state());
    EXPECT_NEAR(0.06, m->cycleTime(), 0.002);
    ASSERT_TRUE(m->cycleStart());
    runFor(0.001);
    EXPECT_EQ(RunState::Idle, m->state());      // M01 ignored with the switch off
    m->switches().optionalStop = true;
    load("G98 G01 W-1 F60\nM01\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.001);
    EXPECT_EQ(RunState::Stopped, m->state());
}

TEST_F(Fixture, BlockSkipIsReadAtAnalysis) {
    m->switches().blockSkip = true;
    load("G98 G01 W-1 F600\n/W-5\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_NEAR(49, m->positions().absolute.z, 1e-9);
}

TEST_F(Fixture, MachineLockMovesDisplayOnly) {
    m->switches().machineLock = true;
    load("G98 G01 U-20 W-10 F600\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    Positions p = m->positions();
    EXPECT_NEAR(80, p.absolute.x, 1e-9);
    EXPECT_NEAR(40, p.absolute.z, 1e-9);
    EXPECT_NEAR(100, p.machine.x, 1e-9);
    EXPECT_NEAR(50, p.machine.z, 1e-9);
}

TEST_F(Fixture, OverTravelStopsAtTheLimit) {
    load("G98 G01 W-500 F6000\nM30");     // Z limit -400
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_EQ(RunState::Alarm, m->state());
    ASSERT_EQ(1u, rec.alarms.size());
    EXPECT_EQ(ALM_OVERTRAVEL_NEG_Z, rec.alarms[0].code);
    EXPECT_NEAR(-400, m->positions().machine.z, 1e-9);
    m->advance(1);
    EXPECT_NEAR(-400, m->positions().machine.z, 1e-9);
    EXPECT_FALSE(m->cycleStart());
    m->reset();
    EXPECT_EQ(RunState::Idle, m->state());
}

// Position reports are rate-limited (about 30 a second) but the end of each move is reported.
TEST_F(Fixture, PositionReportsRateLimitedWithFinalPosition) {
    load("G98 G01 W-10 F600\nW-0.1\nM30");
    ASSERT_TRUE(m->cycleStart());
    rec.positions.clear();
    runFor(0.001);
    EXPECT_LE(rec.positions.size(), 35u);
    EXPECT_GE(rec.positions.size(), 25u);
    bool sawEnd1 = false;
    for (const Positions& p : rec.positions) sawEnd1 |= std::fabs(p.absolute.z - 40) < 1e-9;
    EXPECT_TRUE(sawEnd1);
    EXPECT_NEAR(39.9, rec.positions.back().absolute.z, 1e-9);
}

TEST_F(Fixture, JogStepHandwheelAndReferenceReturn) {
    m->switches().feedOverride = 1;
    ASSERT_TRUE(m->jogStart(2, -1, false));   // 1000 mm/min
    m->advance(0.6);
    m->jogStop(2);
    m->advance(1);
    EXPECT_NEAR(40, m->positions().machine.z, 1e-6);
    ASSERT_TRUE(m->stepMove(0, +1, 1.0));     // diameter increment
    for (int i = 0; i < 100; ++i) m->advance(0.01);
    EXPECT_NEAR(101, m->positions().machine.x, 1e-6);
    ASSERT_TRUE(m->handwheel(2, -3, 0.01));
    ASSERT_TRUE(m->handwheel(2, 1, 0.1));
    for (int i = 0; i < 100; ++i) m->advance(0.01);
    EXPECT_NEAR(40.07, m->positions().machine.z, 1e-6);
    ASSERT_TRUE(m->referenceReturn(0));
    ASSERT_TRUE(m->referenceReturn(2));
    for (int i = 0; i < 1000 && m->manualMoving(); ++i) m->advance(0.01);
    EXPECT_NEAR(200, m->positions().machine.x, 1e-6);
    EXPECT_NEAR(300, m->positions().machine.z, 1e-6);
    EXPECT_TRUE(m->atReference(0));
    EXPECT_TRUE(m->atReference(2));
    ASSERT_EQ(2u, rec.refs.size());
    EXPECT_TRUE(rec.refs[0].second && rec.refs[1].second);
    // moving away darkens the lamp
    ASSERT_TRUE(m->handwheel(0, -1, 1));
    for (int i = 0; i < 10; ++i) m->advance(0.01);
    EXPECT_FALSE(m->atReference(0));
    EXPECT_EQ(std::make_pair(0, false), rec.refs.back());
    // jogging into a limit raises over travel and stops there
    ASSERT_TRUE(m->jogStart(0, +1, true));
    for (int i = 0; i < 1000 && m->state() != RunState::Alarm; ++i) m->advance(0.01);
    EXPECT_EQ(ALM_OVERTRAVEL_POS_X, m->alarm().code);
    EXPECT_NEAR(400, m->positions().machine.x, 1e-6);
}

TEST_F(Fixture, G28LightsReferenceLamps) {
    load("G28 U0 W0\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_TRUE(m->atReference(0));
    EXPECT_TRUE(m->atReference(2));
}

TEST_F(Fixture, AnalysisAlarmRefusesStart) {
    Alarm a = m->analyse("O0001", "G00 X10\nG37\n");
    EXPECT_EQ(ALM_IMPROPER_G, a.code);
    EXPECT_EQ(1, a.line);
    EXPECT_EQ(RunState::Alarm, m->state());
    EXPECT_FALSE(m->cycleStart());
    m->reset();
    EXPECT_FALSE(m->cycleStart());   // nothing loaded
}

// A program must end with M02/M30 (or M99): one that runs off its last line says so at its
// end; MDI text needs no end code and may be empty.
TEST_F(Fixture, ProgramEndCodeAndEmptyProgram) {
    struct Case { const char* prog; bool mdi; int alarm; int line; } cases[] = {
        {"G98 G01 W-10 F600\n(NO END)\n", false, ALM_NO_PROGRAM_END, 1},
        {"G98 G01 W-10 F600\n", true, ALM_NONE, -1},
        {"G98 G01 W-10 F600\nM99\n", false, ALM_NONE, -1},
        {"G98 G01 W-10 F600\nM02\n", false, ALM_NONE, -1},
        {"G98 G01 W-10 F600\nM30\n", false, ALM_NONE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prog);
        for (bool instant : {false, true}) {
            make();
            rec.alarms.clear();
            ASSERT_FALSE(bool(m->analyse("O0001", c.prog, c.mdi)));
            if (instant) {
                EXPECT_EQ(c.alarm == ALM_NONE, m->runInstant());
            } else {
                ASSERT_TRUE(m->cycleStart());
                runFor(0.01);
            }
            EXPECT_NEAR(40, m->positions().absolute.z, 1e-9);   // the program did run
            EXPECT_EQ(c.alarm, m->alarm().code);
            EXPECT_EQ(c.alarm == ALM_NONE ? RunState::Idle : RunState::Alarm, m->state());
            if (c.alarm != ALM_NONE) {
                ASSERT_EQ(1u, rec.alarms.size());
                EXPECT_EQ("ALARM 079: NO PROGRAM END (O0001 LINE 2)", rec.alarms[0].describe());
            }
        }
    }
    make();
    for (const char* empty : {"", "%\n(NOTHING)\n; NOTHING\n%\n"}) {
        Alarm a = m->analyse("O0001", empty);
        EXPECT_EQ(ALM_EMPTY_PROGRAM, a.code);
        EXPECT_EQ(RunState::Alarm, m->state());
        EXPECT_FALSE(m->cycleStart());
        m->reset();
        EXPECT_FALSE(bool(m->analyse("O0000", empty, true)));   // an empty MDI buffer
        EXPECT_FALSE(m->cycleStart());
        EXPECT_EQ(RunState::Idle, m->state());
    }
}

TEST_F(Fixture, SubprogramEventsNameTheSubprogram) {
    prov.programs["O1234"] = "O1234\nG98 G01 W-1 F600\nM99\n";
    load("M98 P1234\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_EQ((std::vector<std::string>{"O1234:1", "O0001:1"}), rec.events);
}

// Instant run: no real time, the end state and a report with the model's assumptions.
TEST_F(Fixture, InstantRunAndTimeReport) {
    cfg.acceleration = 0;
    make();
    load("T0101\nG98 S500 M03\nG00 X50 Z2\nG01 Z-98 F600\nG00 X100\nG04 X1\nT0202\nG01 W-5 F300\nM30");
    m->setRecordPath(true);
    ASSERT_TRUE(m->runInstant());
    const TimeReport& r = m->report();
    EXPECT_TRUE(r.complete);
    EXPECT_NEAR(10.0 + 1.0, r.cutting, 1e-6);
    EXPECT_NEAR(105, r.cuttingDistance, 1e-6);
    EXPECT_NEAR(1, r.dwell, 1e-9);
    EXPECT_EQ(2, r.toolChanges);
    EXPECT_NEAR(10.0, r.toolCutting.at(1), 1e-6);
    EXPECT_NEAR(1.0, r.toolCutting.at(2), 1e-6);
    EXPECT_NEAR(r.cutting + r.rapid + r.dwell + r.toolChange, r.total, 1e-6);
    std::string text = r.text();
    EXPECT_NE(std::string::npos, text.find("Total machining time"));
    EXPECT_NE(std::string::npos, text.find("Tool T02 cutting 00:00:01.0"));
    EXPECT_NE(std::string::npos, text.find("Assumptions"));
    EXPECT_FALSE(m->toolPath().empty());
    EXPECT_EQ(0, m->partCount());
    EXPECT_EQ(-1, rec.parts);
    EXPECT_TRUE(rec.mcodes.empty());
    ASSERT_FALSE(rec.positions.empty());
    EXPECT_NEAR(100, rec.positions.back().absolute.x, 1e-9);
    EXPECT_NEAR(-103, rec.positions.back().absolute.z, 1e-9);
}

TEST_F(Fixture, MillingMachineRuns) {
    cfg = millConfig();
    make();
    m->setMachinePosition({0, 0, 0});
    load("G17 G90 G94 S1000 M03\nG01 X30 Y40 F600\nG02 X30 Y40 I10 J0\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.001);
    EXPECT_NEAR(5 + 2 * 3.14159265358979 * 10 / 10, m->cycleTime(), 0.003);
    EXPECT_NEAR(30, m->positions().absolute.x, 1e-9);
    EXPECT_NEAR(40, m->positions().absolute.y, 1e-9);
}

// G50 and the tool offset of one run stay in force for the next (MDI) run; the relative
// position follows the machine, not the coordinate changes.
TEST_F(Fixture, CoordinateSystemCarriesOverRuns) {
    prov.tools[2].geomX = 4;
    prov.tools[2].geomZ = 5;
    load("G50 X0 Z0\nT0202\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    Positions p = m->positions();
    EXPECT_NEAR(-4, p.absolute.x, 1e-9);     // tool 2 offset X4 Z5 applied after G50
    EXPECT_NEAR(-5, p.absolute.z, 1e-9);
    EXPECT_NEAR(100, p.relative.x, 1e-9);
    Alarm a = m->analyse("O0000", "G00 X10 Z-1\n", true);
    ASSERT_FALSE(bool(a)) << a.describe();
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    p = m->positions();
    EXPECT_NEAR(10, p.absolute.x, 1e-9);
    EXPECT_NEAR(-1, p.absolute.z, 1e-9);
    EXPECT_NEAR(114, p.machine.x, 1e-9);
    EXPECT_NEAR(54, p.machine.z, 1e-9);
    m->setRelativeOrigin(2, 0);
    EXPECT_NEAR(0, m->positions().relative.z, 1e-9);
}

// An offset edited between runs takes effect; the G50 shift stays.
TEST_F(Fixture, EditedOffsetTakesEffectNextRun) {
    load("T0202\nG50 X0 Z0\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_NEAR(0, m->positions().absolute.z, 1e-9);
    prov.tools[2].geomZ = 3;   // operator edits the offset
    m->refreshOffsets();
    EXPECT_NEAR(-3, m->positions().absolute.z, 1e-9);
    ASSERT_FALSE(bool(m->analyse("O0000", "G00 W-1\n", true)));
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_NEAR(-4, m->positions().absolute.z, 1e-9);
    EXPECT_NEAR(49, m->positions().machine.z, 1e-9);
}

// A second start without a new analysis re-plans from where the machine now is.
TEST_F(Fixture, RestartAfterEndOrJogReplans) {
    load("G98 G01 W-10 F600\nM30");
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    ASSERT_TRUE(m->cycleStart());
    runFor(0.01);
    EXPECT_NEAR(30, m->positions().absolute.z, 1e-9);
    ASSERT_TRUE(m->jogStart(2, +1, false));
    m->advance(0.6);      // +10 at 1000 mm/min
    m->jogStop(2);
    ASSERT_TRUE(m->cycleStart());
    rec.positions.clear();
    runFor(0.01);
    EXPECT_NEAR(30, m->positions().absolute.z, 1e-9);
    for (const Positions& p : rec.positions) EXPECT_LE(p.absolute.z, 40 + 1e-9);   // no jump back
    EXPECT_EQ(3, rec.parts);
}
