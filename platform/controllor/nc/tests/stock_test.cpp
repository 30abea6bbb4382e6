#include "nc/machine.h"
#include "test_util.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace nc;
using namespace nctest;

namespace {

// Finish contour of the roughing test, as radius over z (z from 0 down to -30).
double contourRadius(double z) {
    if (z > -10) return 10;                         // X20
    if (z > -15) return 10 + (-10 - z);             // X20 -> X30 chamfer over 5 mm
    if (z > -20) {                                  // G03 X40 Z-20 R5, centre (r 20, z -15)... convex
        double dz = z - (-20);                      // centre at r=15, z=-20
        return 15 + std::sqrt(std::max(0.0, 25 - dz * dz));
    }
    return 20;                                      // X40 to Z-30
}

const char* kRoughFinish =
    "G21 G99 T0101\n"
    "S1000 M03\n"
    "G00 X62 Z2\n"
    "G71 U2 R0.5\n"
    "G71 P10 Q20 U0.4 W0.1 F0.3\n"
    "N10 G00 X20\n"
    "G01 Z-10 F0.1\n"
    "X30 Z-15\n"
    "G03 X40 Z-20 R5\n"
    "G01 Z-30\n"
    "N20 X60\n"
    "%s"
    "G00 X100 Z100\n"
    "M30\n";

std::string program(bool finish) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, kRoughFinish, finish ? "G70 P10 Q20\n" : "");
    return buf;
}

struct StockRun {
    FakeProviders prov;
    MachineConfig cfg = latheConfig();
    LatheStock stock{60, 60, 0, 0, 0.05};
    Machine m{cfg, prov};
    explicit StockRun(double nose = 0) {
        ToolInfo t;
        t.noseRadius = nose;
        prov.tools[1] = t;
        m.setMachinePosition({150, 0, 100});
        m.setStock(&stock);
    }
};

} // namespace

TEST(LatheStockModel, RoughAndFinishLeaveTheContour) {
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "G71+G70" : "G71");
        StockRun r;
        ASSERT_FALSE(bool(r.m.analyse("O0001", program(finish))));
        unsigned v0 = r.stock.version();
        ASSERT_TRUE(r.m.runInstant());
        EXPECT_GT(r.stock.version(), v0);
        double du = finish ? 0 : 0.2, dw = finish ? 0 : 0.1;
        double worst = 0;
        for (size_t i = 0; i < r.stock.count(); ++i) {
            double z = r.stock.zAt(i);
            if (z < -29.9 || z > -0.05) continue;
            // the expected profile: contour shifted by the allowance (radius, z)
            double expect = contourRadius(z - dw) + du;
            if (std::fabs(z - dw + 10) < 0.06 || std::fabs(z - dw + 15) < 0.06) continue;  // corners
            worst = std::max(worst, std::fabs(r.stock.outer()[i] - expect));
        }
        EXPECT_LT(worst, 0.01);
        if (std::getenv("NC_VERBOSE")) std::printf("worst %.6f samples %zu\n", worst, r.stock.count());
        // beyond the contour's end the stock keeps its diameter
        EXPECT_NEAR(30, r.stock.outerAt(-35), 1e-6);
    }
}

TEST(LatheStockModel, NoseRadiusRoundsTheShoulder) {
    StockRun r(0.8);
    ASSERT_FALSE(bool(r.m.analyse("O0001", "T0101 S500 M03\nG00 X50 Z2\nG01 Z-20 F0.2\nX62\nM30")));
    ASSERT_TRUE(r.m.runInstant());
    // the nose centre runs 0.8 above and 0.8 right of the programmed point
    EXPECT_NEAR(25, r.stock.outerAt(-10), 1e-3);
    EXPECT_GT(r.stock.outerAt(-19.9), 25.1);   // fillet at the shoulder
    EXPECT_NEAR(30, r.stock.outerAt(-21), 1e-6);
}

TEST(LatheStockModel, RapidIntoStockRaisesCollision) {
    StockRun r;
    ASSERT_FALSE(bool(r.m.analyse("O0001", "T0101 S500 M03\nG00 X50 Z2\nG00 Z-20\nM30")));
    ASSERT_TRUE(r.m.cycleStart());
    for (int i = 0; i < 10000 && r.m.state() == RunState::Running; ++i) r.m.advance(0.01);
    EXPECT_EQ(RunState::Alarm, r.m.state());
    EXPECT_EQ(ALM_RAPID_COLLISION, r.m.alarm().code);
    EXPECT_NEAR(0, r.m.positions().absolute.z, 0.05);   // stopped at the face
    EXPECT_NEAR(30, r.stock.outerAt(-1), 1e-6);        // nothing was cut
}

TEST(LatheStockModel, BoringBarCutsTheBore) {
    StockRun r;
    LatheStock tube(60, 40, 20, 0, 0.05);
    r.m.setStock(&tube);
    ToolInfo bar;
    bar.internal = true;
    r.prov.tools[3] = bar;
    ASSERT_FALSE(bool(r.m.analyse("O0001", "T0303 S500 M03\nG00 X24 Z2\nG01 Z-15 F0.1\nX18\nG00 Z2\nM30")));
    ASSERT_TRUE(r.m.runInstant());
    EXPECT_NEAR(12, tube.inner()[size_t(10 / 0.05)], 1e-6);
    EXPECT_NEAR(10, tube.inner()[size_t(20 / 0.05)], 1e-6);
    EXPECT_NEAR(30, tube.outerAt(-10), 1e-6);
}

TEST(MillStockModel, PocketDepthAndRapidCollision) {
    FakeProviders prov;
    ToolInfo t;
    t.diameter = 10;
    prov.tools[1] = t;
    MachineConfig cfg = millConfig();
    MillStock stock(0, 0, 100, 100, -20, 0, 0.5);
    Machine m(cfg, prov);
    m.setMachinePosition({0, 0, 50});
    m.setStock(&stock);
    ASSERT_FALSE(bool(m.analyse("O0001", "T1 M06\nS1000 M03\nG00 X20 Y50 Z2\nG01 Z-3 F100\nX80\nG00 Z50\nM30")));
    ASSERT_TRUE(m.runInstant());
    EXPECT_NEAR(-3, stock.heightAt(50, 50), 1e-6);
    EXPECT_NEAR(-3, stock.heightAt(50, 54), 1e-6);
    EXPECT_NEAR(0, stock.heightAt(50, 56), 1e-6);
    EXPECT_NEAR(0, stock.heightAt(10, 50), 1e-6);
    ASSERT_FALSE(bool(m.analyse("O0001", "G00 X10 Y10 Z-1\nM30")));
    m.runInstant();
    EXPECT_EQ(ALM_RAPID_COLLISION, m.alarm().code);
}

// Under G42 the nose circle runs tangent to the programmed taper, so the taper is cut true;
// without compensation the imaginary tip leaves the known taper error.
TEST(LatheStockModel, NoseCompensationCutsTheProgrammedTaper) {
    for (bool comp : {true, false}) {
        SCOPED_TRACE(comp ? "G42" : "G40");
        StockRun r(0.8);
        std::string prog = std::string("T0101 S500 M03\nG00 X40 Z2\n") + (comp ? "G42 " : "") +
                           "G01 Z0 F0.2\nX50 Z-20\nZ-30\nG40 G00 X70\nM30";
        ASSERT_FALSE(bool(r.m.analyse("O0001", prog)));
        ASSERT_TRUE(r.m.runInstant());
        double worst = 0;
        for (double z = -3; z >= -17; z -= 0.5)
            worst = std::max(worst, std::fabs(r.stock.outerAt(z) - (20 + 5 * (-z) / 20)));
        if (comp) EXPECT_LT(worst, 0.01);
        else EXPECT_GT(worst, 0.05);
    }
}

// A feed move cuts in one pass what the nose circle sweeps: compared with the circle placed at
// fine steps along random moves (tapers, radial and axial moves, both sides, with and without
// a nose radius), every sample within a hair of the dense sweep.
TEST(LatheStockModel, FeedSweepMatchesTheDenseNoseSweep) {
    unsigned seed = 12345;
    auto rnd = [&seed](double lo, double hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * double((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int trial = 0; trial < 60; ++trial) {
        bool internal = trial % 3 == 2;
        double rn = trial % 2 ? rnd(0.1, 1.2) : 0;
        LatheStock stock{60, 40, internal ? 20.0 : 0.0, 0, 0.05};
        std::vector<float> want = internal ? stock.inner() : stock.outer();
        Vec3 a{rnd(5, 29), 0, rnd(-38, 2)}, b{rnd(5, 29), 0, rnd(-38, 2)};
        if (trial % 5 == 0) b.z = a.z;   // radial
        if (trial % 7 == 0) b.x = a.x;   // axial
        ToolInfo t;
        t.noseRadius = rn;
        t.internal = internal;
        stock.sweep(a, b, false, t);
        // dense reference: nose centre (tip offset +rn in r for outer tools, -rn for inner; +rn in z)
        double offR = internal ? -rn : rn, offZ = rn;
        for (int k = 0; k <= 20000 && rn > 0; ++k) {
            double s = k / 20000.0;
            double cx = a.x + (b.x - a.x) * s + (rn > 0 ? offR : 0), cz = a.z + (b.z - a.z) * s + (rn > 0 ? offZ : 0);
            for (size_t i = 0; i < want.size(); ++i) {
                double z = stock.zAt(i), d = z - cz;
                if (std::fabs(d) > rn) continue;
                double h = rn > 0 ? std::sqrt(std::max(0.0, rn * rn - d * d)) : 0;
                double r = internal ? cx + h : cx - h;
                float& w = want[i];
                if (!internal && r < w) w = float(std::max(r, double(stock.inner()[i])));
                if (internal && r > w) w = float(std::min(r, double(stock.outer()[i])));
            }
        }
        // a sharp tool: the segment's radius at each sample it spans
        for (size_t i = 0; i < want.size() && rn == 0; ++i) {
            double z = stock.zAt(i), lo = std::min(a.z, b.z), hi = std::max(a.z, b.z);
            if (z < lo - 1e-9 || z > hi + 1e-9) continue;
            double r = std::fabs(b.z - a.z) < 1e-12 ? (internal ? std::max(a.x, b.x) : std::min(a.x, b.x))
                                                     : a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z);
            float& w = want[i];
            if (!internal && r < w) w = float(std::max(r, double(stock.inner()[i])));
            if (internal && r > w) w = float(std::min(r, double(stock.outer()[i])));
        }
        const std::vector<float>& got = internal ? stock.inner() : stock.outer();
        double worst = 0;
        for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, double(std::fabs(got[i] - want[i])));
        EXPECT_LT(worst, 0.02) << "trial " << trial << " rn " << rn << (internal ? " internal" : "");
    }
}

// The alarm says what collided, each thing with its own number: the rapid's own for the tool's edge
// (a feed cuts), else the body or the chuck, whether the move was fed or rapid.
TEST(LatheStockModel, CollisionAlarmNamesWhatCollided) {
    struct Case {
        const char* program;
        bool chuck;
        int code;
        const char* text;
    } cases[] = {
        {"T0101 S500 M03\nG00 X10 Z5\nG00 Z-20\nM30", false, ALM_RAPID_COLLISION, "RAPID MOVE INTO WORKPIECE"},
        {"T0202 S500 M03\nG00 X10 Z5\nG01 Z-20 F0.1\nM30", false, ALM_BAR_COLLISION, "BORING BAR HIT WORKPIECE"},
        {"T0202 S500 M03\nG00 X10 Z5\nG00 Z-20\nM30", false, ALM_BAR_COLLISION, "BORING BAR HIT WORKPIECE"},
        {"T0101 S500 M03\nG00 X70 Z-30\nG01 Z-70 F0.2\nM30", true, ALM_CHUCK_COLLISION, "TOOL HIT CHUCK"},
        {"T0303 S500 M03\nG00 X64 Z-20\nG01 X40 F0.2\nM30", false, ALM_HOLDER_COLLISION, "TOOL HOLDER HIT WORKPIECE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        StockRun r;
        LatheStock tube(60, 40, 12, 0, 0.05);   // 12 mm bore
        if (c.chuck) tube.setChuck(-41, 31, 71);
        r.m.setStock(&tube);
        ToolInfo turning;
        turning.edge.kind = EdgeKind::Insert;
        turning.edge.angle = 80;
        turning.edge.size = 12;
        r.prov.tools[1] = turning;
        ToolInfo bar;
        bar.internal = true;
        bar.edge.kind = EdgeKind::Insert;
        bar.edge.size = 11;
        bar.barDiameter = 16;
        r.prov.tools[2] = bar;
        ToolInfo holder = turning;   // its holder 8 mm beyond the tip
        holder.holderClearance = 8;
        holder.holderWidth = 20;
        r.prov.tools[3] = holder;
        ASSERT_FALSE(bool(r.m.analyse("O0001", c.program)));
        r.m.runInstant();
        EXPECT_EQ(c.code, r.m.alarm().code);
        EXPECT_STREQ(c.text, r.m.alarm().text());
        EXPECT_NE(std::string::npos, r.m.alarm().describe().find(c.text));
    }
    EXPECT_EQ(ALM_MANUAL_COLLISION, collisionAlarm(Contact::Tool, true));
    EXPECT_EQ(ALM_HOLDER_CHUCK_COLLISION, collisionAlarm(Contact::ChuckHolder, true));
    EXPECT_STREQ("TOOL HOLDER HIT CHUCK", alarmText(ALM_HOLDER_CHUCK_COLLISION));
}

// The stock is met where the tool physically is: the machine position less the part's zero. The
// offsets in force move where the program sends the tool, not where the part is.
TEST(LatheStockModel, TheStockIsMetAtThePartsZeroWhateverTheOffsets) {
    struct Case {
        const char* what;
        double geomX, geomZ;      // tool 1's offset
        const char* program;
        int alarm;
        double outerAt10;         // radius the pass leaves at Z-10 of the part
        double stopZ;             // part Z of the tool point at the end
    } cases[] = {
        // at the reference (machine X200 Z300) the point stands at X200 Z100 of the part
        {"no offset: W-10 from the reference", 0, 0, "G00 W-10\nM30", 0, 30, 90},
        {"no offset: a feed where the face would be", 0, 0, "S500 M03\nG98 G01 W-101 F300\nM30", 0, 30, -1},
        {"measured: the pass where the program says", 0, 200, "T0101 S500 M03\nG00 X50 Z2\nG01 Z-20 F0.2\nX64\nM30", 0, 25, -20},
        {"X 5 mm over: 2.5 mm shallower", 5, 200, "T0101 S500 M03\nG00 X50 Z2\nG01 Z-20 F0.2\nX64\nM30", 0, 27.5, -20},
        {"Z 5 mm under: the rapid stops at the face", 0, 195, "T0101 S500 M03\nG00 X50 Z2\nG01 Z-20 F0.2\nX64\nM30",
         ALM_RAPID_COLLISION, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeProviders prov;
        MachineConfig cfg = latheConfig();
        cfg.partZero = {0, 0, 200};
        LatheStock stock(60, 60, 0, 0, 0.05);
        Machine m(cfg, prov);
        ToolInfo t;
        t.geomX = c.geomX;
        t.geomZ = c.geomZ;
        prov.tools[1] = t;
        m.setMachinePosition(cfg.reference);
        m.setStock(&stock);
        m.setRecordPath(true);
        ASSERT_FALSE(bool(m.analyse("O0001", c.program)));
        m.runInstant();
        EXPECT_EQ(c.alarm, m.alarm().code);
        EXPECT_NEAR(c.outerAt10, stock.outerAt(-10), 1e-6);
        EXPECT_NEAR(c.stopZ, m.positions().machine.z - 200, 0.05);
        ASSERT_FALSE(m.toolPath().empty());
        EXPECT_NEAR(c.stopZ, m.toolPath().back().p.z, 0.05) << "the path is drawn where the tool was";
    }
}

// The table under the block stops the tool's point at its top, whatever the move: the way down to
// it still cuts, a move that stays above it is whole, and the contact names the table.
TEST(MillStockModel, TheTableStopsThePointAtItsTop) {
    struct Case {
        const char* what;
        Vec3 a, b;
        bool rapid;
        double fraction;
        Contact contact;
        double cutTo;  // the block's height at (50, 50) afterwards
    } cases[] = {
        {"a feed plunge through the block", {50, 50, 5}, {50, 50, -150}, false, 85.0 / 155.0, Contact::Table, -20},
        {"a feed plunge beside the block", {150, 50, 5}, {150, 50, -150}, false, 85.0 / 155.0, Contact::Table, 0},
        {"a slanted feed past the table", {40, 50, -10}, {60, 50, -90}, false, 70.0 / 80.0, Contact::Table, -20},
        {"down to the table's top", {150, 50, 5}, {150, 50, -80}, false, 1, Contact::None, 0},
        {"a rapid onto the block stops at the block", {50, 50, 5}, {50, 50, -150}, true, 5.0 / 155.0, Contact::Tool, 0},
        {"already on the table, sideways", {150, 50, -80}, {180, 50, -80}, true, 1, Contact::None, 0},
        {"up from below the table", {150, 50, -90}, {150, 50, 10}, true, 1, Contact::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MillStock stock(0, 0, 100, 100, -20, 0, 0.5);
        stock.setTable(-80);
        ToolInfo t;
        t.diameter = 10;
        EXPECT_NEAR(c.fraction, stock.sweep(c.a, c.b, c.rapid, t), 0.01);
        if (c.contact != Contact::None) {
            EXPECT_EQ(c.contact, stock.lastContact());
        }
        EXPECT_NEAR(c.cutTo, stock.heightAt(50, 50), 1e-6);
    }
    EXPECT_EQ(ALM_TABLE_COLLISION, collisionAlarm(Contact::Table, false));
    EXPECT_EQ(ALM_TABLE_COLLISION, collisionAlarm(Contact::Table, true));
    EXPECT_STREQ("TOOL HIT TABLE", alarmText(ALM_TABLE_COLLISION));
}

// A program that runs the spindle down past the block stops at the table with the table's alarm,
// told with the block's line.
TEST(MillStockModel, AProgramStopsAtTheTableOnItsLine) {
    FakeProviders prov;
    ToolInfo t;
    t.diameter = 10;
    prov.tools[1] = t;
    MillStock stock(0, 0, 100, 100, -20, 0, 0.5);
    stock.setTable(-50);
    Machine m(millConfig(), prov);
    m.setMachinePosition({0, 0, 50});
    m.setStock(&stock);
    ASSERT_FALSE(bool(m.analyse("O0001", "T1 M06\nS1000 M03\nG00 X50 Y50 Z5\nG01 Z-150 F300\nG00 Z50\nM30")));
    m.runInstant();
    EXPECT_EQ(ALM_TABLE_COLLISION, m.alarm().code);
    EXPECT_EQ(3, m.alarm().line);
    EXPECT_EQ("ALARM 606: TOOL HIT TABLE (O0001 LINE 4)", m.alarm().describe());
    EXPECT_NEAR(-50, m.positions().machine.z, 1e-6);
    EXPECT_NEAR(-20, stock.heightAt(50, 50), 1e-6) << "cut through on the way";
}

// Without a T word a milling program cuts with the tool the spindle holds.
TEST(MillStockModel, AProgramWithoutATWordCutsWithTheToolInUse) {
    FakeProviders prov;
    ToolInfo t;
    t.diameter = 10;
    prov.tools[4] = t;
    MillStock stock(0, 0, 100, 100, -20, 0, 0.5);
    Machine m(millConfig(), prov);
    m.setMachinePosition({0, 0, 50});
    m.setStock(&stock);
    m.setToolInUse(4);
    ASSERT_FALSE(bool(m.analyse("O0001", "S1000 M03\nG00 X20 Y50 Z5\nG01 Z-2 F300\nX80\nG00 Z50\nM30")));
    ASSERT_TRUE(m.runInstant());
    EXPECT_FALSE(bool(m.alarm()));
    for (double y : {46.0, 50.0, 54.0}) EXPECT_NEAR(-2, stock.heightAt(50, y), 1e-6) << "Y" << y;
    EXPECT_NEAR(0, stock.heightAt(50, 56), 1e-6);
}

// Milling cutters leave their own bottoms: flat, ball, bull nose, drill point.
// A tool without a diameter (a turning insert in a milling spindle, or none) is a point: wherever
// it falls on the cell grid, the block stops a rapid plunge at its top and a feed plunge cuts there.
TEST(MillStockModel, APointToolMeetsTheBlockWhereverItFalls) {
    struct Case { const char* where; double x, y; } cases[] = {
        {"a cell corner", 50.0, 50.0},
        {"a cell edge", 50.25, 50.0},
        {"a cell centre", 50.25, 50.25},
        {"near a corner", 50.01, 49.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        MillStock stock(0, 0, 100, 100, -20, 0, 0.5);
        ToolInfo point;
        double f = stock.sweep({c.x, c.y, 10}, {c.x, c.y, -5}, true, point);
        EXPECT_LT(f, 1);
        EXPECT_NEAR(0, 10 - 15 * f, 0.3) << "stopped at the top";
        EXPECT_NEAR(0, stock.heightAt(c.x, c.y), 1e-6) << "a rapid cuts nothing";
        EXPECT_EQ(1, stock.sweep({c.x, c.y, 10}, {c.x, c.y, -2}, false, point));
        EXPECT_NEAR(-2, stock.heightAt(c.x, c.y), 1e-6);
        EXPECT_NEAR(0, stock.heightAt(c.x + 1, c.y + 1), 1e-6) << "no wider than a cell";
    }
}

TEST(MillStockModel, CuttersLeaveTheirBottoms) {
    struct Case { EdgeKind kind; double nose, atCentre, at3mm; } cases[] = {
        {EdgeKind::Nose, 0, -3, -3},
        {EdgeKind::Ball, 0, -3, -2},                       // 5 - sqrt(25 - 9)
        {EdgeKind::Bull, 3, -3, -3 + 3 - std::sqrt(8.0)},  // 1 mm into the 3 mm corner
        {EdgeKind::Drill, 0, -3, -3 + 3 / std::tan(59 * 3.14159265358979 / 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        MillStock stock(0, 0, 100, 100, -20, 0, 0.1);
        ToolInfo t;
        t.diameter = 10;
        t.noseRadius = c.nose;
        t.edge.kind = c.kind;
        EXPECT_EQ(1, stock.sweep({50.05, 50.05, 5}, {50.05, 50.05, -3}, false, t));
        EXPECT_NEAR(c.atCentre, stock.heightAt(50.05, 50.05), 1e-6);
        EXPECT_NEAR(c.at3mm, stock.heightAt(53.05, 50.05), 1e-3);
        EXPECT_NEAR(0, stock.heightAt(55.5, 50.05), 1e-6);
    }
}

// A feed whose spindle stands cuts nothing: it stops where it meets the material with its own
// alarm, on the block's line, and RESET clears it. Each case: where the material stays whole, where
// the run cut, and where the tool stopped.
TEST(StockModels, AFeedWithTheSpindleStandingStopsAtTheMaterial) {
    struct Probe { double a, b, height; };   // lathe: z, -, radius; mill: x, y, height
    struct Case {
        const char* name;
        bool mill;
        const char* program;
        int line;                 // 0-based line of the alarm, -1: none
        std::vector<Probe> probes;
        int axis;                 // where the tool stands at the end (work = machine here)
        double at;
    } cases[] = {
        {"lathe, never started", false, "T0101\nG98 G00 X50 Z2\nG01 Z-20 F100\nX62\nM30", 2,
         {{-5, 0, 30}, {-15, 0, 30}}, 2, 0},
        {"lathe, started", false, "T0101 S500 M03\nG98 G00 X50 Z2\nG01 Z-20 F100\nX62\nM30", -1,
         {{-5, 0, 25}, {-15, 0, 25}}, 0, 31},
        {"lathe, stopped by M05 mid-program", false,
         "T0101 S500 M03\nG98 G00 X50 Z2\nG01 Z-10 F100\nM05\nZ-20\nX62\nM30", 4,
         {{-5, 0, 25}, {-15, 0, 30}}, 2, -10},
        {"mill, never started", true, "T1 M06\nG00 X50 Y50 Z5\nG01 Z-200 F1000\nG00 Z50\nM30", 2,
         {{50, 50, 0}}, 2, 0},
        {"mill, slot without a start", true, "T1 M06\nG00 X-20 Y50 Z-2\nG91 G01 X40 F300\nG90 G00 Z50\nM30", 2,
         {{3, 50, 0}, {15, 50, 0}}, 0, -5},
        {"mill, started", true, "T1 M06\nS1000 M03\nG00 X20 Y50 Z5\nG01 Z-2 F300\nX80\nG00 Z50\nM30", -1,
         {{35, 50, -2}, {65, 50, -2}}, 2, 50},
        {"mill, stopped by M05 mid-program", true,
         "T1 M06\nS1000 M03\nG00 X20 Y50 Z5\nG01 Z-2 F300\nX50\nM05\nX80\nG00 Z50\nM30", 6,
         {{35, 50, -2}, {65, 50, 0}}, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProviders prov;
        ToolInfo t;
        if (c.mill) t.diameter = 10;
        prov.tools[1] = t;
        LatheStock bar(60, 60, 0, 0, 0.05);
        MillStock block(0, 0, 100, 100, -20, 0, 0.5);
        block.setTable(-50);
        Machine m(c.mill ? millConfig() : latheConfig(), prov);
        m.setMachinePosition(c.mill ? Vec3{0, 0, 50} : Vec3{150, 0, 100});
        if (c.mill) m.setStock(&block);
        else m.setStock(&bar);
        ASSERT_FALSE(bool(m.analyse("O0001", c.program)));
        m.runInstant();
        if (c.line < 0) {
            EXPECT_FALSE(bool(m.alarm())) << m.alarm().describe();
        } else {
            EXPECT_EQ(ALM_SPINDLE_STOPPED_CUT, m.alarm().code);
            char want[96];
            std::snprintf(want, sizeof want, "ALARM 607: CUTTING WITH SPINDLE STOPPED (O0001 LINE %d)", c.line + 1);
            EXPECT_EQ(want, m.alarm().describe());
        }
        for (const Probe& p : c.probes) {
            const double got = c.mill ? block.heightAt(p.a, p.b) : bar.outerAt(p.a);
            EXPECT_NEAR(p.height, got, 1e-6) << "at " << p.a << ", " << p.b;
        }
        if (c.line >= 0) {
            const Vec3 mp = m.positions().machine;
            const double at = !c.mill && c.axis == 0 ? mp.x / 2 : mp[c.axis];
            EXPECT_NEAR(c.at, at, 0.3) << "stopped where it met the material (a cell of the block is 0.5 mm)";
            m.reset();
            EXPECT_FALSE(bool(m.alarm()));
            EXPECT_EQ(RunState::Idle, m.state());
        }
    }
}
